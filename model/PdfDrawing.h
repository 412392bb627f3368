// What the object records draw into while a document is exported as PDF: in the second store
// pass of an export the archive hands out the writer behind this interface, and each record
// draws itself instead of transferring its fields. The writer keeps only what reaches the
// page being written.
#pragma once

class CImage;
class CLine;
class CLogos;
class CShape;
class CStroke;

class CPdfDrawing {
public:
    virtual ~CPdfDrawing() = default;

    virtual void DrawStroke(const CStroke& stroke) = 0;
    virtual void DrawRectangle(const CShape& shape) = 0;
    virtual void DrawEllipse(const CShape& shape) = 0;
    virtual void DrawLine(const CLine& line) = 0;
    // The picture only; its frame is drawn by DrawRectangle. A picture that cannot be decoded
    // draws nothing.
    virtual void DrawImage(CImage& image) = 0;
    // A word with text; nothing for an ink word.
    virtual void DrawText(CLogos& word) = 0;
};
