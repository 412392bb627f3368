// How the correction boxes of a word wrap into rows in a draw area of a given width.
#pragma once

struct CorrectionStrip {
    int across = 0; // boxes in a row, even when the strip wraps
    int down = 0;   // rows
};

// boxes boxes of boxWidth pixels (at least 1) with a 2-pixel frame on each side: one row when
// it fits drawWidth, else an even number per row, at least 2, so that the characters stay in
// the odd columns (the strip then runs past an area too narrow for two boxes).
CorrectionStrip FitCorrectionStrip(int boxes, int boxWidth, int drawWidth);
