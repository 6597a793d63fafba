/*
 * Checks BandedMatrix, a symmetric matrix stored through its lower band. A product computed from
 * the lower entries must agree with quadratic_form, and solve, which replaces b by the solution,
 * must recover x. It must return false for a matrix that isn't positive definite.
 */
#include "core/path/banded_matrix.h"

#include <gtest/gtest.h>
#include <random>

namespace calm {
namespace {

TEST(BandedMatrix, SolvesWhatItMultiplies)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-1, 1);
    for (const std::size_t band : {0u, 1u, 4u, 11u}) {
        const std::size_t n = 60;
        BandedMatrix a(n, band);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i > band ? i - band : 0; j < i; ++j)
                a.at(i, j) = value(random);
        // Each row has at most 2·band off-diagonal entries, each below 1 in size, so this diagonal
        // outweighs them and solve must succeed.
        for (std::size_t i = 0; i < n; ++i)
            a.at(i, i) = 2.0 * static_cast<double>(band) + 1; // diagonally dominant
        std::vector<double> x(n), b(n, 0.0);
        for (auto& v : x)
            v = value(random);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                // Only the lower triangle is set, so each entry is read as at(max, min).
                const std::size_t hi = std::max(i, j), lo = std::min(i, j);
                if (hi - lo <= band)
                    b[i] += a.at(hi, lo) * x[j];
            }
        EXPECT_NEAR(
            a.quadratic_form(x),
            [&] {
                double s = 0;
                for (std::size_t i = 0; i < n; ++i)
                    s += x[i] * b[i];
                return s;
            }(),
            1e-9)
            << "band " << band;
        ASSERT_TRUE(a.solve(b)) << "band " << band;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(b[i], x[i], 1e-12) << "band " << band << ", unknown " << i;
    }
}

TEST(BandedMatrix, RefusesAMatrixThatIsNotPositiveDefinite)
{
    BandedMatrix a(2, 1);
    a.at(0, 0) = 1;
    a.at(1, 0) = 2;
    a.at(1, 1) = 1; // [[1 2] [2 1]] has a negative eigenvalue
    std::vector<double> b{1, 1};
    EXPECT_FALSE(a.solve(b));
}

} // namespace
} // namespace calm
