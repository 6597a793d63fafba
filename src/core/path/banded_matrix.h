#pragma once
// A symmetric positive definite matrix whose entries lie within a band
// around the diagonal, and its solution by a Cholesky factorisation that
// keeps the band: time and memory grow with the size times the band's
// width, so a path of many thousand frames solves in milliseconds.

#include <cstddef>
#include <vector>

namespace calm {

class BandedMatrix
{
  public:
    // size x size, entries (i, j) with |i - j| <= band.
    BandedMatrix(std::size_t size, std::size_t band);

    std::size_t size() const { return size_; }
    std::size_t band() const { return band_; }

    // Entry (i, j) of the lower half, i >= j, i - j <= band; (j, i) is the same.
    double& at(std::size_t i, std::size_t j) { return values_[i * (band_ + 1) + (i - j)]; }
    double at(std::size_t i, std::size_t j) const { return values_[i * (band_ + 1) + (i - j)]; }

    // x^T this x.
    double quadratic_form(const std::vector<double>& x) const;

    // Solves this x = b in place of b. False when the matrix is not
    // positive definite (a pivot that is not above zero); b is then undefined.
    // The matrix is left as it was. The factor is worked out in long double:
    // a very smooth path weighs bending some 10^15 times above straying.
    bool solve(std::vector<double>& b) const;

  private:
    std::size_t size_;
    std::size_t band_;
    std::vector<double> values_; // row by row, the diagonal first, then leftwards
};

} // namespace calm
