// The portable support layer, compiled once per build; PORTLIB_BUILD_INK, PORTLIB_BUILD_GESTURE
// or PORTLIB_BUILD_BRIDGE picks the build, its namespace and its limits.
#if defined(PORTLIB_BUILD_INK)
#include "pen/portlib/InkPortLib.h"
#define PORTLIB_NAMESPACE InkPortLib
#define PORTLIB_WITH_REAL 1
#define PORTLIB_SKIP_ALL_SPACE 0
#elif defined(PORTLIB_BUILD_GESTURE)
#include "pen/portlib/GesturePortLib.h"
#define PORTLIB_NAMESPACE GesturePortLib
#define PORTLIB_WITH_REAL 0
#define PORTLIB_SKIP_ALL_SPACE 0
#elif defined(PORTLIB_BUILD_BRIDGE)
#include "pen/portlib/BridgePortLib.h"
#define PORTLIB_NAMESPACE BridgePortLib
#define PORTLIB_WITH_REAL 1
// Lets PortAtol skip line breaks, vertical tabs and form feeds too: "\n12" reads as 12 in this
// build and as 0 in the other two.
#define PORTLIB_SKIP_ALL_SPACE 1
#else
#error "define PORTLIB_BUILD_INK, PORTLIB_BUILD_GESTURE or PORTLIB_BUILD_BRIDGE"
#endif

#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace PORTLIB_NAMESPACE {

// The header in front of every block. It records the block's own handle; it is as large as the
// strictest alignment so that the caller's address after it is aligned for any type.
struct alignas(std::max_align_t) MemBlockHeader {
    // Null until the first MemLock fills it in; MemFreeLock reads it to get from the caller's
    // address back to the block.
    MemHandle self;
    long lockCount;
};

namespace {

MemAllocHook* gHook = nullptr; // tests only; null in the program

// The attempt is counted before the comparison, so only the attempt whose number equals
// failAllocation is refused and later ones go through again.
bool AllocationRefused() {
    if (gHook == nullptr)
        return false;
    ++gHook->allocations;
    return gHook->allocations == gHook->failAllocation;
}

bool LockRefused() {
    if (gHook == nullptr)
        return false;
    ++gHook->locks;
    return gHook->locks == gHook->failLock;
}

void* CallerAddress(MemHandle handle) {
    return reinterpret_cast<unsigned char*>(handle) + sizeof(MemBlockHeader);
}

// Reverses CallerAddress, so it is valid only for an address MemLock gave out. The bridge build
// leaves out its caller MemFreeLock, hence maybe_unused.
[[maybe_unused]] MemHandle HandleOf(void* address) {
    return reinterpret_cast<MemHandle>(static_cast<unsigned char*>(address) -
                                       sizeof(MemBlockHeader));
}

} // namespace

void SetMemAllocHook(MemAllocHook* hook) {
    gHook = hook;
}

namespace detail {

// Gives a zero-filled block behind an unlocked header, or null. It applies no size limit of its
// own: MemAlloc checks that first.
MemHandle AllocateBlock(std::size_t size) {
    if (AllocationRefused())
        return nullptr;
    void* raw = std::calloc(1, sizeof(MemBlockHeader) + size);
    if (raw == nullptr)
        return nullptr;
    auto* header = new (raw) MemBlockHeader{nullptr, 0};
    if (gHook != nullptr)
        ++gHook->liveBlocks;
    return header;
}

void ReleaseBlock(MemHandle handle) {
    handle->~MemBlockHeader();
    std::free(handle);
    if (gHook != nullptr)
        --gHook->liveBlocks;
}

} // namespace detail

// A null handle is turned away before LockRefused runs, so it does not count as a lock attempt.
// Blocks do not move: repeated locks give the same address, and each raises lockCount by one.
void* MemLock(MemHandle handle) {
    if (handle == nullptr || LockRefused())
        return nullptr;
    ++handle->lockCount;
    handle->self = handle;
    return CallerAddress(handle);
}

// Answers 1 even for null or an unlocked block, and the count stops at zero.
int MemUnlock(MemHandle handle) {
    if (handle != nullptr && handle->lockCount > 0)
        --handle->lockCount;
    return 1;
}

#if !defined(PORTLIB_BUILD_BRIDGE)
// The bridge build tracks its blocks and guards the locked ones: its MemAlloc, MemFree,
// MemAllocLock and MemFreeLock are in BridgeMemory.cpp, over the two functions above.
MemHandle MemAlloc(std::uint32_t size) {
    if (size > kMemSizeLimit)
        return nullptr;
    return detail::AllocateBlock(size);
}

// Frees the block whatever its lock count; null is accepted.
int MemFree(MemHandle handle) {
    if (handle != nullptr)
        detail::ReleaseBlock(handle);
    return 1;
}

void* MemAllocLock(std::uint32_t size) {
    MemHandle handle = MemAlloc(size);
    if (handle == nullptr)
        return nullptr;
    void* address = MemLock(handle);
    // The caller never sees the handle, so a block whose lock is refused must be freed here or it
    // would leak.
    if (address == nullptr)
        MemFree(handle);
    return address;
}

int MemFreeLock(void* address) {
    if (address == nullptr)
        return 1;
    MemHandle handle = HandleOf(address)->self;
    MemUnlock(handle);
    return MemFree(handle);
}
#endif

PortInt PortAbs(PortInt value) {
    using Unsigned = std::make_unsigned_t<PortInt>;
    // Negating in the unsigned type avoids signed overflow. With 16 bits, -5 becomes 65531, and 0
    // - 65531 modulo 65536 is 5.
    const auto magnitude =
        static_cast<Unsigned>(value < 0 ? Unsigned(0) - Unsigned(value) : Unsigned(value));
    return static_cast<PortInt>(magnitude); // the most negative value maps to itself
}

std::int32_t PortLabs(std::int32_t value) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(value < 0 ? 0u - bits : bits);
}

#if PORTLIB_WITH_REAL
namespace {

// kRoot[i] = ceil(16 * sqrt(i)) capped at 250, except kRoot[1] = 17, which the rounding of
// IntSqrt needs.
constexpr std::array<std::uint8_t, 256> MakeRootTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        // Finds the smallest r with r * r >= 256 * i: for i = 3 that is 28, since 729 < 768 <=
        // 784. Without the cap below, i = 255 would give 256, which a byte stores as 0.
        while (r * r < 256 * i)
            ++r;
        table[i] = static_cast<std::uint8_t>(r > 250 ? 250 : r);
    }
    // With 16 here, IntSqrt(511) would stop at d = 22 and answer 22; 17 leads to d = 23 and the
    // nearest root, 23.
    table[1] = 17;
    return table;
}

// kSquares[k] = k * k for k < 256, then 65535.
constexpr std::array<std::uint16_t, 257> MakeSquaresTable() {
    std::array<std::uint16_t, 257> table{};
    for (int k = 0; k < 256; ++k)
        table[k] = static_cast<std::uint16_t>(k * k);
    table[256] = 65535;
    return table;
}

constexpr std::array<std::uint8_t, 256> kRoot = MakeRootTable();
constexpr std::array<std::uint16_t, 257> kSquares = MakeSquaresTable();

} // namespace

// Square root rounded to the nearest integer, 0 for negative input. The high byte of v picks a
// first guess from kRoot, kSquares then narrows it to neighbours e and e + 1, and the closer
// square wins. For v = 1000, kRoot[3] = 28 gives d = 31; 961 is below 1000, so d = 34, and e falls
// from 33 to 31. As 1024 is 24 away and 961 is 39 away, the answer is 32.
std::int16_t IntSqrt(std::int16_t v) {
    if (v < 0)
        return 0;
    // The table holds sixteenths, so adding 7 and shifting rounds to nearest: v = 2 gives (23 + 7)
    // >> 4 = 1, v = 3 gives (28 + 7) >> 4 = 2.
    if (v < 256)
        return static_cast<std::int16_t>((kRoot[v] + 7) >> 4);
    const int c = kRoot[v >> 8];
    int d = c + 3;
    if (kSquares[d] < v)
        d = c + 6;
    int e = d - 1;
    // Three steps are enough: from d = c + 3 they reach c - 1, whose square cannot exceed v.
    for (int i = 0; i < 3 && kSquares[e] > v; ++i)
        --e;
    return static_cast<std::int16_t>(kSquares[e + 1] - v < v - kSquares[e] ? e + 1 : e);
}

// A negative x answers 0 and leaves *result untouched, so the return value has to be checked
// before the result is read.
int RealSqrt(double x, double* result) {
    if (x < 0)
        return 0;
    *result = std::sqrt(x);
    return 1;
}

int RealSqrtLong(std::int32_t n, double* result) {
    if (n < 0)
        return 0;
    *result = std::sqrt(static_cast<double>(n));
    return 1;
}

int RealExp(double x, double* result) {
    *result = std::exp(x);
    return 1;
}

int RealSin(double x, double* result) {
    *result = std::sin(x);
    return 1;
}

int RealCos(double x, double* result) {
    *result = std::cos(x);
    return 1;
}

int RealFloor(double x, double* result) {
    *result = std::floor(x);
    return 1;
}

int RealAtan2(double y, double x, double* result) {
    *result = std::atan2(y, x);
    return 1;
}
#endif

namespace {

// Writes the digits of `magnitude` in `radix`, with a leading '-' when `negative`.
char* WriteNumber(std::uint32_t magnitude, bool negative, char* buffer, unsigned radix) {
    char digits[kPortNumberTextSize];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse. The body runs once even for 0,
    // which yields "0".
    do {
        const unsigned digit = magnitude % radix;
        digits[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= radix;
    } while (magnitude != 0);
    char* out = buffer;
    if (negative)
        *out++ = '-';
    while (n > 0)
        *out++ = digits[--n];
    *out = '\0';
    return buffer;
}

// `bits` is the value's pattern at its own width, `value` its signed reading.
char* WriteInteger(std::int32_t value, std::uint32_t bits, char* buffer, int radix) {
    // Radix 16 shows the bit pattern without a sign, so -1 is "ffff" from a 16-bit PortItoa and
    // "ffffffff" from PortLtoa. Other radixes write "-1"-style signed text, and a radix outside 2
    // to 36 falls back to 10.
    if (radix == 16)
        return WriteNumber(bits, false, buffer, 16);
    const unsigned base = (radix >= 2 && radix <= 36) ? static_cast<unsigned>(radix) : 10u;
    const std::uint32_t magnitude = static_cast<std::uint32_t>(PortLabs(value));
    return WriteNumber(magnitude, value < 0, buffer, base);
}

bool IsSkippedSpace(char c) {
    if (PORTLIB_SKIP_ALL_SPACE)
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    return c == ' ' || c == '\t';
}

} // namespace

char* PortItoa(PortInt value, char* buffer, int radix) {
    using Unsigned = std::make_unsigned_t<PortInt>;
    return WriteInteger(value, static_cast<Unsigned>(value), buffer, radix);
}

char* PortLtoa(std::int32_t value, char* buffer, int radix) {
    return WriteInteger(value, static_cast<std::uint32_t>(value), buffer, radix);
}

// Reads one optional sign and then digits up to the first other character; null or text without
// digits gives 0. Overflow is not reported: the unsigned sum wraps modulo 2^32, so "4294967297"
// gives 1.
std::int32_t PortAtol(const char* text) {
    if (text == nullptr)
        return 0;
    while (IsSkippedSpace(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    std::uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t PortAtoi(const char* text) {
    return PortAtol(text);
}

} // namespace PORTLIB_NAMESPACE
