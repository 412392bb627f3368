// String helpers of the bridge build; characters compare as unsigned bytes.
#include "pen/portlib/BridgePortLib.h"

namespace BridgePortLib {

namespace {

// Without the cast, bytes from 0x80 up would compare as negative where char is signed.
unsigned char Byte(const char* text, std::int32_t i) {
    return static_cast<unsigned char>(text[i]);
}

} // namespace

std::int32_t StrLen(const char* text) {
    std::int32_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

char* StrChr(const char* text, int character) {
    const char c = static_cast<char>(character);
    for (;; ++text) {
        // Testing for a match before the terminator lets a search for character 0 find the
        // terminator itself.
        if (*text == c)
            return const_cast<char*>(text);
        if (*text == '\0')
            return nullptr;
    }
}

char* StrRChr(const char* text, int character) {
    const char c = static_cast<char>(character);
    const char* last = nullptr;
    for (;; ++text) {
        // As in StrChr, the match comes first, so character 0 yields the terminator's address.
        if (*text == c)
            last = text;
        if (*text == '\0')
            return const_cast<char*>(last);
    }
}

int StrNCmp(const char* a, const char* b, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const int difference = Byte(a, i) - Byte(b, i);
        // With no difference, a NUL in a means b ends here too. "ab" against "abc" differs at
        // index 2 and gives 0 - 99 = -99.
        if (difference != 0 || a[i] == '\0')
            return difference;
    }
    // A count of 0 or less also ends here, as equal.
    return 0;
}

int StrCmp(const char* a, const char* b) {
    for (std::int32_t i = 0;; ++i) {
        const int difference = Byte(a, i) - Byte(b, i);
        if (difference != 0 || a[i] == '\0')
            return difference;
    }
}

int StrIsEmpty(const char* text) {
    return text == nullptr || text[0] == '\0' ? 1 : 0;
}

int StrEqual(const char* a, const char* b) {
    // Settles null pointers before StrCmp would read through them; null and "" count as equal.
    if (StrIsEmpty(a) || StrIsEmpty(b))
        return StrIsEmpty(a) && StrIsEmpty(b) ? 1 : 0;
    return StrCmp(a, b) == 0 ? 1 : 0;
}

char* StrCpy(char* destination, const char* source) {
    std::int32_t i = 0;
    for (; source[i] != '\0'; ++i)
        destination[i] = source[i];
    destination[i] = '\0';
    return destination;
}

char* StrCat(char* destination, const char* source) {
    StrCpy(destination + StrLen(destination), source);
    return destination;
}

char* StrCpyAt(char* destination, const char* source, std::int32_t offset) {
    // The offset is not checked against the present text: beyond its terminator, the copy lands
    // out of reach of a reader starting at destination.
    StrCpy(destination + offset, source);
    return destination;
}

char* StrNCpy(char* destination, const char* source, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        destination[i] = source[i];
        // The NUL has already been copied; the rest of the destination is left as it was, without
        // strncpy's zero padding.
        if (source[i] == '\0')
            return destination;
    }
    // A negative count acts like 0 and leaves an empty string.
    destination[count < 0 ? 0 : count] = '\0';
    return destination;
}

char* StrRev(char* text) {
    // An empty text starts with j = -1, so nothing is swapped; with an odd length the middle
    // character stays put.
    for (std::int32_t i = 0, j = StrLen(text) - 1; i < j; ++i, --j) {
        const char c = text[i];
        text[i] = text[j];
        text[j] = c;
    }
    return text;
}

} // namespace BridgePortLib
