// The binary model cache ("Poly/<name>.poly") read by PolyModel::ReadBinary without textures. A read
// that fails leaves the model as it was; a read that succeeds holds only finite numbers, indices below
// its part's vertex count and parts of at most 65536 vertices, and writes back the bytes it consumed.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/BinaryFile.h"
#include "core/Math.h"
#include "gfx/PolyModel.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace banneret::fuzz::poly {

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string path = WriteScratchFile("model.poly", data, size);
    BinaryFile file;
    FUZZ_CHECK(Succeeded(file.Open(path)), "the scratch file cannot be opened");
    Ref<PolyModel> model = MakeRef<PolyModel>();
    if (Failed(model->ReadBinary(file, nullptr))) {
        FUZZ_CHECK(model->Parts().empty() && model->TexPath().empty() && model->SharedVertices().empty(),
                   "a failed read changed the model");
        return 0;
    }
    for (const PolyPart& part : model->Parts()) {
        FUZZ_CHECK(part.kind >= PolyPart::None && part.kind <= PolyPart::Wire, "unknown kind accepted");
        FUZZ_CHECK(part.vertices.size() <= PolyModel::MaxVertices, "too many vertices accepted");
        for (const auto& t : part.triangles)
            for (uint16_t i : t)
                FUZZ_CHECK(i < part.vertices.size(), "index beyond the vertices accepted");
        for (const PolyVertex& v : part.vertices)
            FUZZ_CHECK(IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z) && IsFinite(v.nx) && IsFinite(v.u),
                       "a non-finite vertex accepted");
        FUZZ_CHECK((part.buffer != nullptr) == (part.PrimitiveCount() > 0), "buffer and primitives disagree");
    }
    FUZZ_CHECK(IsFinite(model->Radius()) && IsFinite(model->MaxZ()) && IsFinite(model->MinZ()),
               "non-finite bounds accepted");

    // Written again, the file is the bytes that were read (the version's last two bytes become 0).
    const std::string again = ScratchDir() + "/again.poly";
    FUZZ_CHECK(Succeeded(model->WriteBinary(again)), "a model read cannot be written");
    std::ifstream in(again, std::ios::binary);
    const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), {}};
    FUZZ_CHECK(written.size() == file.Tell(), "the written size differs from the bytes read");
    FUZZ_CHECK(std::equal(written.begin() + 4, written.end(), data + 4), "the written bytes differ");
    return 0;
}

} // namespace banneret::fuzz::poly
