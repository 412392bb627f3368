// The page height that fits a page of the given width to a background picture's proportions,
// as "Adjust page size to background" asks: the page setting dialog and the Page command use
// this one rule.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kMinPageHeight = 100;   // thousandths of an inch
inline constexpr std::int32_t kMaxPageHeight = 22000; // the dialog's 22 inches

// width / pictureWidth x pictureHeight (truncated), held to [kMinPageHeight, kMaxPageHeight].
// A picture without a positive width or height leaves height as it is.
std::int32_t PageHeightForPicture(std::int32_t width, std::int32_t pictureWidth,
                                  std::int32_t pictureHeight, std::int32_t height);
