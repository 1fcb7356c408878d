#pragma once

namespace tarvo::core {

// 128 bits: products of amounts and quantities never overflow on the way.
__extension__ typedef __int128 WideInt;

// value / divisor to the nearest whole number, half away from zero.
constexpr WideInt divRoundHalfAway(WideInt value, WideInt divisor) {
    if (divisor < 0) {
        value = -value;
        divisor = -divisor;
    }
    const WideInt q = value / divisor;
    const WideInt r = value % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor) {
        return q + (value < 0 ? -1 : 1);
    }
    return q;
}

}  // namespace tarvo::core
