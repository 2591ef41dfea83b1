#include "engine/portable_math.h"

#include "engine/double_double.h"

namespace lumetra {
namespace {
// The series in double-double stops once a term no longer shows at 2^-110 of
// the sum; for |x| <= 2 that is by the 30th power.
constexpr double negligible = 0x1p-110;

double magnitude(double v) { return v < 0.0 ? -v : v; }

// x^first / first! - x^(first + 2) / (first + 2)! + ..., summed in double-double.
DoubleDouble alternatingSeries(double x, int first)
{
    const DoubleDouble square = twoProduct(x, x);
    DoubleDouble term{1.0, 0.0};
    for (int n = 1; n <= first; ++n)
        term = divide(multiply(term, x), n);
    DoubleDouble sum = term;
    for (int n = first + 1;; n += 2) {
        term = divide(divide(multiply(term, square), n), -(n + 1.0));
        sum = add(sum, term);
        if (magnitude(term.hi) <= negligible * magnitude(sum.hi))
            return sum;
    }
}
} // namespace

double portableSin(double x)
{
    if (x == 0.0)
        return x; // keeps the sign of a zero, as sin does
    return rounded(alternatingSeries(x, 1));
}

double portableCos(double x)
{
    if (x == 0.0)
        return 1.0;
    return rounded(alternatingSeries(x, 0));
}

double portableCube(double x)
{
    if (x == 0.0 || x - x != 0.0)
        return x * x * x; // zeros keep their sign; infinities and NaN pass
    return rounded(multiply(twoProduct(x, x), x));
}

} // namespace lumetra
