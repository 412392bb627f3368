// The font table of the application and of every archive: a font table that resolves its
// fonts through its own font mapper.
#pragma once

#include "model/FontHandler.h"
#include "model/FontMapper.h"

class CDocFontHandler : public CFontHandler {
public:
    // Creates the mapper with CreateFontMapper.
    CDocFontHandler();
    ~CDocFontHandler() override;

    // The mapper's realised LOGFONT becomes the element's mapped LOGFONT, and its widths are
    // offered to the element (which keeps a table it has). TRUE when resolved.
    BOOL ResolveFont(int number) override;
    std::unique_ptr<CFontElement> CreateElement() const override;

    // The number of fonts in use.
    virtual int GetFontCount() const { return GetCount(); }
    virtual std::unique_ptr<CFontMapper> CreateFontMapper() const;

private:
    std::unique_ptr<CFontMapper> m_mapper;
};
