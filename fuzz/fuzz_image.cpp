// Picture files read by the texture loader: any bytes named as a picture. The header is read before
// anything is decoded, so a size the device cannot hold never reaches the decoder. A load that
// succeeds gives a texture of the size its header states, within the device's limits, with every
// pixel present; a load that fails leaves nothing behind and says why.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/Paths.h"
#include "gfx/ImageLimits.h"
#include "gfx/RenderDevice.h"
#include "gfx/Texture.h"

#include <string>

namespace banneret::fuzz::image {

int FuzzOne(const uint8_t* data, size_t size) {
    static RenderDevice& device = *new RenderDevice; // pictures are decoded, never drawn
    WriteScratchFile("picture.png", data, size);
    SetGameRoot(ScratchDir());
    ImageHeader header;
    std::string headerError;
    const bool headerRead = ReadImageHeader(data, size, header, headerError);

    Texture texture;
    const Result r = texture.LoadFromFile(&device, "picture.png");
    if (Failed(r)) {
        FUZZ_CHECK(texture.Empty(), "a failed load keeps a texture");
        FUZZ_CHECK(!texture.LastError().empty(), "a failed load without a reason");
        return 0;
    }
    FUZZ_CHECK(headerRead, "decoded a picture whose header was refused: " + headerError);
    const ImageInfo& info = texture.Info();
    FUZZ_CHECK(info.width == header.width && info.height == header.height,
               "size " + std::to_string(info.width) + " x " + std::to_string(info.height) +
                   " differs from the header's");
    FUZZ_CHECK(TextureSizeProblem(info.width, info.height).empty(), "a texture past the limits");
    FUZZ_CHECK(texture.Get()->Pixels().size() == static_cast<size_t>(info.width) * info.height * 4,
               "pixels missing");
    return 0;
}

} // namespace banneret::fuzz::image
