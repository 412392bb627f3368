// The table of recognizers that Mirqual has opened, by name, with their engine information.
#pragma once

#include "platform/ostrel/OstrelInterface.h"

#include <cstdint>

namespace Brevot {

inline constexpr int kRecognizerCapacity = 10;
inline constexpr int kRecognizerNameSize = 128; // with the NUL: at most 127 characters

struct RecognizerEntry {
    char name[kRecognizerNameSize]; // lower-cased (A to Z only), NUL-terminated
    std::int16_t useCount;          // opens minus closes
    std::int16_t contextCount;      // live script contexts made from it
    rec_info_type* recInfo;         // the recognizer's engine information
};

// Copies Mirqual's `name` lower-cased into `lower`, reading at most kRecognizerNameSize bytes.
// False for a null or empty name, or one of 128 characters or more.
bool LowerCaseName(const char* name, char (&lower)[kRecognizerNameSize]);

// The open entry of that name, compared lower-cased; null for none or a refused name.
RecognizerEntry* FindRecognizer(const char* name);

// Operation 2: opens the recognizer, or raises the use count of an open one. 1, or 0 for a
// refused name, a full table, no memory or an engine that refuses it (the table is unchanged).
int OpenRecognizer(const char* name);
// Operation 3: lowers the use count and purges. 1, or 0 when the name is not open.
int CloseRecognizer(const char* name);
// Closes and removes every entry without opens and without contexts.
void PurgeRecognizers();
// Operation 8: the capability flags of an open recognizer, 0 when it is not open.
std::uint32_t GetRecognizerCaps(const char* name);

// The open entries, in opening order.
int RecognizerCount();
const RecognizerEntry& RecognizerAt(int index);

} // namespace Brevot
