/*
 * Exercises the graphics device on a hidden 320 x 240 window: clearing, screenshots, lit and
 * fogged 3D drawing, vertex buffers, device loss and the adapter's list of device attempts. The
 * fixture creates video, window, adapter and device in that order and applies the caps the device
 * reports; TearDown destroys the device before the window. Pixel checks read the whole back buffer
 * as 320 x 240 RGBA bytes between BeginFrame and EndFrame. The adapter test needs no window and
 * checks how the two emulation flags trim the hardware and reference attempts.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "TestPaths.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexBuffer.h"
#include "platform/PlatformWindow.h"

namespace banneret {
namespace {

// A hidden window with a device through the offscreen driver.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitVideo());
        ASSERT_TRUE(Succeeded(window.Create("test", 320, 240, false)));
        ASSERT_TRUE(Succeeded(adapter.Create()));
        // If creation fails, SDL's last error is printed alongside the failure.
        ASSERT_TRUE(Succeeded(device.Create(adapter, window.Handle()))) << SDL_GetError();
        ASSERT_TRUE(Succeeded(device.ApplyCaps(device.QueryCaps())));
    }
    void TearDown() override {
        device.Destroy();
        window.Destroy();
    }
    // Fails the test unless the back buffer has the full window size, since At assumes rows of 320
    // pixels.
    std::vector<uint8_t> Pixels() {
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(device.ReadBackBuffer(rgba, w, h));
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
        return rgba;
    }
    // The near ground sample (80, 220) starts at byte (220 * 320 + 80) * 4 = 281,920.
    static const uint8_t* At(const std::vector<uint8_t>& rgba, int x, int y) {
        return &rgba[(y * 320 + x) * 4];
    }

    PlatformWindow window;
    DisplayAdapter adapter;
    GraphicsDevice device;
};

TEST_F(DeviceTest, ClearsToTheBackColourAndWritesScreenshots) {
    EXPECT_EQ(device.Width(), 320);
    EXPECT_EQ(device.Height(), 240);
    EXPECT_GT(device.Caps().maxTextureSize, 0);

    // The default clear colour is 0xFFDFFFDF.
    ASSERT_TRUE(Succeeded(device.BeginFrame(true)));
    std::vector<uint8_t> rgba = Pixels();
    // Samples the first, middle and last pixels: size / 2 = 153,600 is a multiple of 4, so it
    // starts a pixel, and size - 4 is the first byte of the last one.
    for (size_t at : {size_t{0}, rgba.size() / 2, rgba.size() - 4}) {
        EXPECT_EQ(rgba[at + 0], 0xDF);
        EXPECT_EQ(rgba[at + 1], 0xFF);
        EXPECT_EQ(rgba[at + 2], 0xDF);
    }

    test::ScratchDir dir;
    const std::string shot = (dir / "shot.png").string();
    ASSERT_TRUE(Succeeded(device.SaveScreenshot(shot)));
    std::ifstream in(shot, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    // The PNG signature starts with one non-letter byte followed by the letters PNG, so bytes 1..3
    // are compared.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    // Nothing but the picture is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // A screenshot into a folder that does not exist fails and leaves nothing behind; a folder in
    // the way of the picture is refused and stays.
    testing::internal::CaptureStderr();
    // Stderr stays captured across both failing calls so that the message naming the folder can be
    // checked afterwards.
    EXPECT_TRUE(Failed(device.SaveScreenshot((dir / "no/such/shot.png").string())));
    std::filesystem::create_directories(dir / "folder.png");
    EXPECT_TRUE(Failed(device.SaveScreenshot((dir / "folder.png").string())));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((dir / "folder.png").string() + ": is a folder"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.png"));
    // Two entries remain, shot.png and the folder.png directory, so neither failed call left a
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    EXPECT_TRUE(Succeeded(device.EndFrame()));

    device.Resize(200, 100);
    EXPECT_EQ(device.Width(), 200);
    EXPECT_EQ(device.GetViewport().height, 100);
    // After Destroy the device counts as lost, so both BeginFrame and CheckDevice return
    // E_PENDING.
    device.Destroy();
    EXPECT_FALSE(device.HasDevice());
    EXPECT_TRUE(device.IsLost());
    EXPECT_EQ(device.BeginFrame(true), E_PENDING);
    EXPECT_EQ(device.CheckDevice(), E_PENDING);
}

// Laid out to match Xyz | Normal: the position and then the normal, six floats or 24 bytes per
// vertex.
struct GroundVertex {
    float x, y, z, nx, ny, nz;
};

// The ground in two halves: the left one faces up (the light falls on it at a slant), the right one
// faces down (only the ambient light reaches it). Near the viewer there is no fog; beyond the target
// the picture fades into the clear colour.
TEST_F(DeviceTest, DrawsALitFoggedGround) {
    ASSERT_TRUE(Succeeded(device.BeginFrame(true)));
    device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Normal);
    const GroundVertex left[4] = {
        {-2000, -2000, 0, 0, 0, 1}, {0, -2000, 0, 0, 0, 1}, {0, 2000, 0, 0, 0, 1}, {-2000, 2000, 0, 0, 0, 1}};
    const GroundVertex right[4] = {{0, -2000, 0, 0, 0, -1},
                                   {2000, -2000, 0, 0, 0, -1},
                                   {2000, 2000, 0, 0, 0, -1},
                                   {0, 2000, 0, 0, 0, -1}};
    // A fan of two triangles over four vertices makes the left quad, with x from -2000 to 0.
    ASSERT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, left, sizeof(GroundVertex)), S_OK);
    // The right half once more, indexed; an index beyond the vertices is refused.
    const uint16_t fan[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(
        device.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 4, 2, fan, right, sizeof(GroundVertex)),
        S_OK);
    // Index 4 reaches past the four vertices, so the whole call returns E_INVALIDARG.
    const uint16_t bad[3] = {0, 1, 4};
    EXPECT_EQ(
        device.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 4, 1, bad, right, sizeof(GroundVertex)),
        E_INVALIDARG);
    // A stride of 8 is shorter than the 24 bytes each vertex of this format needs.
    EXPECT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, right, 8),
              E_INVALIDARG); // stride too short
    std::vector<uint8_t> rgba = Pixels();

    // Ambient 0x40 plus the light: the up-facing ground takes 0.7 / |(0.25, -1, -0.7)| of it.
    const int lit = static_cast<int>((0x40 / 255.0 + 0.7 / std::sqrt(1.5525)) * 255.0 + 0.5);
    const uint8_t* near = At(rgba, 80, 220);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(near[c], lit, 2) << c;
    // (240, 220) is on the right half, which faces down and gets only the ambient 0x40.
    const uint8_t* shaded = At(rgba, 240, 220);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shaded[c], 0x40, 2) << c;

    // Far away the ground takes on the clear colour's green.
    const uint8_t* far = At(rgba, 80, 30);
    // Fog mixes in the clear colour (0xDF, 0xFF, 0xDF), so far up the screen green rises above
    // red, and red climbs past the lit value but not past 0xDF.
    EXPECT_GT(far[1], far[0] + 8);
    EXPECT_GT(far[0], lit);
    EXPECT_LE(far[0], 0xDF);

    // Turning the light round swaps the halves.
    Light light = device.GetLight();
    // Negating the direction lights the down-facing right half and leaves the left half at ambient
    // only.
    light.direction = -light.direction;
    device.SetLight(light);
    device.Clear(device.ClearColour(), true);
    device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, left, sizeof(GroundVertex));
    device.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, right, sizeof(GroundVertex));
    rgba = Pixels();
    EXPECT_NEAR(At(rgba, 80, 220)[0], 0x40, 2);
    EXPECT_NEAR(At(rgba, 240, 220)[0], lit, 2);
    device.EndFrame();
}

TEST_F(DeviceTest, VertexBuffersDrawAndComeBackFromMemory) {
    const GroundVertex ground[4] = {{-2000, -2000, 0, 0, 0, 1},
                                    {2000, -2000, 0, 0, 0, 1},
                                    {2000, 2000, 0, 0, 0, 1},
                                    {-2000, 2000, 0, 0, 0, 1}};
    // The four vertices are copied as 4 * 24 = 96 raw bytes for the buffer.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(ground),
                               reinterpret_cast<const uint8_t*>(ground) + sizeof ground);
    const uint32_t format = VertexFormat::Xyz | VertexFormat::Normal;
    // Layouts that do not fit are refused when the buffer is made.
    EXPECT_FALSE(VertexBuffer::Create(format, 12, bytes));
    EXPECT_FALSE(VertexBuffer::Create(format, sizeof(GroundVertex), bytes, {0, 1, 4}));
    EXPECT_FALSE(VertexBuffer::Create(VertexFormat::Normal, sizeof(GroundVertex), bytes));
    Ref<VertexBuffer> buffer = VertexBuffer::Create(format, sizeof(GroundVertex), bytes, {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(buffer);

    const int lit = static_cast<int>((0x40 / 255.0 + 0.7 / std::sqrt(1.5525)) * 255.0 + 0.5);
    auto draw = [&](bool indexed) {
        device.Clear(device.ClearColour(), true);
        // Unindexed, the four vertices are drawn as a fan; indexed, the six stored indices are
        // drawn as a list. Both give two triangles starting at 0.
        ASSERT_EQ(device.DrawBuffer(*buffer,
                                    indexed ? PrimitiveType::TriangleList : PrimitiveType::TriangleFan, 0, 2,
                                    indexed),
                  S_OK);
        std::vector<uint8_t> rgba = Pixels();
        EXPECT_NEAR(At(rgba, 160, 220)[0], lit, 2);
    };
    ASSERT_TRUE(Succeeded(device.BeginFrame(true)));
    draw(false);
    draw(true);
    // Both draws shared one upload, so the second draw reused the GL object.
    EXPECT_EQ(buffer->UploadCount(), 1);
    // Starting at 3 with two triangles runs past the six stored indices.
    EXPECT_EQ(device.DrawBuffer(*buffer, PrimitiveType::TriangleList, 3, 2, true),
              E_INVALIDARG); // past the end
    // DiscardManaged drops the GL object but the buffer keeps its bytes, so the next draw uploads
    // again and the count reaches 2.
    device.DiscardManaged();
    EXPECT_FALSE(buffer->HasGLObject());
    draw(true);
    EXPECT_EQ(buffer->UploadCount(), 2);
    device.EndFrame();
}

TEST_F(DeviceTest, ResetKeepsTheScene) {
    // A target and a zoom are set first, so the scene has state for the reset to keep.
    device.SetTarget(40, 30, 0);
    device.ZoomTo(0.5f, 0);
    const uint32_t fogStart = device.GetRenderState(RenderState::FogStart);
    const uint32_t fogEnd = device.GetRenderState(RenderState::FogEnd);
    const Light light = device.GetLight();
    const Matrix view = device.GetTransform(TransformState::View);
    const Matrix world = device.GetTransform(TransformState::World);
    const Matrix projection = device.GetTransform(TransformState::Projection);
    const glm::vec3 screen = device.WorldToScreen({10, 10, 0});

    // MarkLost followed by CheckDevice runs a reset; the saved fog range, light, transforms and
    // projected point must all come back equal.
    device.MarkLost();
    EXPECT_TRUE(device.IsLost());
    EXPECT_EQ(device.CheckDevice(), S_OK);
    EXPECT_FALSE(device.IsLost());
    EXPECT_EQ(device.GetRenderState(RenderState::FogStart), fogStart);
    EXPECT_EQ(device.GetRenderState(RenderState::FogEnd), fogEnd);
    EXPECT_EQ(device.GetLight(), light);
    EXPECT_EQ(device.GetTransform(TransformState::View), view);
    EXPECT_EQ(device.GetTransform(TransformState::World), world);
    EXPECT_EQ(device.GetTransform(TransformState::Projection), projection);
    EXPECT_EQ(device.WorldToScreen({10, 10, 0}), screen);
}

TEST(DisplayAdapter, AttemptsFollowTheEmulationFlags) {
    using A = DeviceAttempt;
    const DeviceType H = DeviceType::Hardware, R = DeviceType::Reference;
    const VertexProcessing VH = VertexProcessing::Hardware, VM = VertexProcessing::Mixed,
                           VS = VertexProcessing::Software;
    DisplayAdapter adapter;
    // Hardware attempts come before reference ones, and within each device type the order is
    // hardware, mixed, then software vertex processing.
    EXPECT_EQ(adapter.DeviceAttempts(),
              (std::vector<A>{{H, VH}, {H, VM}, {H, VS}, {R, VH}, {R, VM}, {R, VS}}));
    adapter.SetEmulation(true, false); // reference only: no hardware device is tried
    EXPECT_EQ(adapter.DeviceAttempts(), (std::vector<A>{{R, VH}, {R, VM}, {R, VS}}));
    adapter.SetEmulation(false, true);
    // The second flag keeps only software vertex processing; with both flags set, a single attempt
    // is left.
    EXPECT_EQ(adapter.DeviceAttempts(), (std::vector<A>{{H, VS}, {R, VS}}));
    adapter.SetEmulation(true, true);
    EXPECT_EQ(adapter.DeviceAttempts(), (std::vector<A>{{R, VS}}));

    // Without the display side there is no device.
    void* context = nullptr;
    // Without a window handle, CreateDevice returns E_PENDING.
    EXPECT_EQ(adapter.CreateDevice(nullptr, false, context), E_PENDING);
    EXPECT_EQ(adapter.ChooseTextureFormat(true), TextureFormat::A8R8G8B8);
}

} // namespace
} // namespace banneret
