// The imaging kit's decoding from memory: our sniffing and DIB header in front of Qt's
// readers, then what a decoded picture is used for.
#include "platform/ImageSniff.h"
#include "platform/qt/QtImagingKit.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CQtImagingKit kit;
    const std::span<const BYTE> bytes(data, size);
    const int type = SniffImageType(bytes);
    if (type == IMAGE_DIB)
        (void)DibToBmpFile(bytes);
    const ImageHandle handle = kit.DecodeMemory(bytes);
    if (handle < 0)
        return 0;
    (void)kit.GetInfo(handle);
    (void)kit.MakeDeviceBitmap(handle, 16, 16);
    kit.ReleaseImage(handle);
    return 0;
}
