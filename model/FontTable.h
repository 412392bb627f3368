// The application's one font table, shared by every open document: a word's font number is a
// number of this table. Made with the application and never switched; null before.
#pragma once

#include "model/DocFontHandler.h"

extern CDocFontHandler* FontTable;
