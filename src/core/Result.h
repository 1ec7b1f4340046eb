/*
 * Each failure code has its top bit set, so cast to int32_t it is negative and Failed holds;
 * S_FALSE is positive and still counts as Succeeded.
 */
#pragma once
// HRESULT-style result codes: 0 success, 1 "nothing had to be done", negative failure.
#include <cstdint>

namespace banneret {

using Result = int32_t;

inline constexpr Result S_OK = 0;
inline constexpr Result S_FALSE = 1;
inline constexpr Result E_FAIL = static_cast<Result>(0x80004005u);
inline constexpr Result E_POINTER = static_cast<Result>(0x80004003u);
inline constexpr Result E_INVALIDARG = static_cast<Result>(0x80070057u);
inline constexpr Result E_OUTOFMEMORY = static_cast<Result>(0x8007000Eu);
inline constexpr Result E_PENDING = static_cast<Result>(0x8000000Au);
inline constexpr Result E_NOTIMPL = static_cast<Result>(0x80004001u);

inline constexpr bool Succeeded(Result r) {
    return r >= 0;
}
inline constexpr bool Failed(Result r) {
    return r < 0;
}

} // namespace banneret
