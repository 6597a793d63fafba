/*
 * A symmetric banded matrix keeps only its lower band, row by row with the diagonal first, in one
 * flat vector. quadratic_form reads that band to evaluate x^T A x, and solve copies the band into
 * long double, factors it as L L^T with the same band, then runs a forward and a backward
 * substitution in place of b.
 */
#include "banded_matrix.h"

#include <algorithm>
#include <cmath>

namespace calm {

BandedMatrix::BandedMatrix(std::size_t size, std::size_t band)
    : size_(size), band_(band), values_(size * (band + 1), 0.0)
{
}

double BandedMatrix::quadratic_form(const std::vector<double>& x) const
{
    double sum = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        const std::size_t first = i > band_ ? i - band_ : 0;
        // Halving the diagonal before doubling the whole row counts each diagonal term once and
        // each off-diagonal pair twice: the row adds a_ii x_i^2 + 2 a_ij x_i x_j for j < i.
        double row = at(i, i) * x[i] / 2;
        for (std::size_t j = first; j < i; ++j)
            row += at(i, j) * x[j];
        sum += 2 * x[i] * row;
    }
    return sum;
}

bool BandedMatrix::solve(std::vector<double>& b) const
{
    // L L^T = A, L lower with the same band, stored like A.
    const std::size_t width = band_ + 1;
    // The factor is worked on a copy, which leaves values_ untouched and lets the same matrix be
    // solved again.
    std::vector<long double> l(values_.begin(), values_.end());
    auto at = [&](std::size_t i, std::size_t j) -> long double& { return l[i * width + (i - j)]; };
    for (std::size_t i = 0; i < size_; ++i) {
        const std::size_t first = i > band_ ? i - band_ : 0;
        for (std::size_t j = first; j <= i; ++j) {
            long double sum = at(i, j);
            // A product L(i,k) L(j,k) needs k inside both rows' bands; row j's band starts at j -
            // band_, row i's at first.
            const std::size_t from = std::max(first, j > band_ ? j - band_ : 0);
            for (std::size_t k = from; k < j; ++k)
                sum -= at(i, k) * at(j, k);
            if (j == i) {
                // Written as !(sum > 0) so that a NaN pivot also fails.
                if (!(sum > 0))
                    return false;
                at(i, i) = std::sqrt(sum);
            } else {
                at(i, j) = sum / at(j, j);
            }
        }
    }
    // L y = b, then L^T x = y.
    std::vector<long double> x(b.begin(), b.end());
    for (std::size_t i = 0; i < size_; ++i) {
        const std::size_t first = i > band_ ? i - band_ : 0;
        for (std::size_t k = first; k < i; ++k)
            x[i] -= at(i, k) * x[k];
        x[i] /= at(i, i);
    }
    // Counts down with i-- > 0 because the index is unsigned; L^T(i,k) for k > i is read as
    // L(k,i).
    for (std::size_t i = size_; i-- > 0;) {
        const std::size_t last = std::min(size_ - 1, i + band_);
        for (std::size_t k = i + 1; k <= last; ++k)
            x[i] -= at(k, i) * x[k];
        x[i] /= at(i, i);
    }
    for (std::size_t i = 0; i < size_; ++i)
        b[i] = static_cast<double>(x[i]);
    return true;
}

} // namespace calm
