// The one notice in a run of the program that handwriting cannot be recognised here.
#pragma once

// Whether the notice was shown in this run; a test sets it back.
bool& MissingRecognizerNoticeShown();

inline constexpr const char* kMissingRecognizerNotice =
    "Handwriting recognition is not available: the Tesseract engine or its English data "
    "(Debian package tesseract-ocr-eng) could not be started. The ink stays as it is.";
