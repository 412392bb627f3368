// What the picture-and-sound object asks of the document archive beyond the model's field
// transfers: the archive's own records of a picture and a sound, and whether the archive
// carries a peer's transfer.
#pragma once

#include "platform/WinTypes.h"

class CDIB;
class CSound;

class CMediaArchive {
public:
    virtual ~CMediaArchive() = default;

    // The DIB record: the picture's name, then its held file image (brought into memory first
    // when storing). withImage FALSE stores the name and no image; loading is the same either
    // way, and never opens the file named.
    virtual CMediaArchive& XferDib(CDIB& dib, BOOL withImage) = 0;
    // The SOUND record: name, the two reserved values, the wave data.
    virtual CMediaArchive& XferSound(CSound& sound) = 0;
    // TRUE while a whole document travels to or from a peer: names in it are the peer's.
    virtual BOOL IsPeerTransfer() const = 0;
};
