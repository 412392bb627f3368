// Writes the ink codec's code tables: generate_ink_codec_tables <directory>
// writes <directory>/11501.bin and <directory>/11502.bin. Run by hand; the files are checked
// in under resources/inkcodec and must not change once documents can be saved.
#include "tools/InkCodecTableGenerator.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    try {
        for (int id : {11501, 11502}) {
            const auto bytes = GenerateInkCodeTable(id);
            const std::string path = std::string(argv[1]) + "/" + std::to_string(id) + ".bin";
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
