/*
 * Keeps vertex data in memory and mirrors it in GL buffers that Bind creates lazily on the GL
 * thread. A process-wide registry, guarded by one mutex, lists every live buffer. It also queues
 * buffer names released off the GL thread for DeleteDeadObjects, and records the thread
 * ContextCreated ran on; until then Bind refuses. DiscardAll frees every GL copy so the next Bind
 * uploads again, while ForgetAllGL drops the names without deleting them.
 */
#include "gfx/VertexBuffer.h"

#include <glad/gl.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "gfx/RenderDevice.h"

namespace banneret {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<VertexBuffer*> buffers;
    std::vector<uint32_t> dead;
    std::thread::id glThread;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// A default-constructed id means no GL thread is recorded, so this is false everywhere until
// ContextCreated and again after ForgetAllGL.
bool OnGLThread(const Registry& r) {
    return r.glThread != std::thread::id() && r.glThread == std::this_thread::get_id();
}

} // namespace

// Example: Xyz | Diffuse | Tex1 gives 12 + 4 + 8 = 24 bytes.
uint32_t VertexSize(uint32_t format) {
    return ((format & VertexFormat::Xyz) ? 12 : 0) + ((format & VertexFormat::Normal) ? 12 : 0) +
           ((format & VertexFormat::Diffuse) ? 4 : 0) + ((format & VertexFormat::Tex1) ? 8 : 0);
}

Ref<VertexBuffer> VertexBuffer::Create(uint32_t format, uint32_t stride, std::vector<uint8_t> vertices,
                                       std::vector<uint16_t> indices) {
    // Example: format Xyz | Tex1 (20 bytes) with stride 24 accepts 48 bytes as 2 vertices and
    // rejects 50 bytes; any index of 2 or more then fails.
    if (!(format & VertexFormat::Xyz) || stride < VertexSize(format) || vertices.empty() ||
        vertices.size() % stride != 0)
        return nullptr;
    const size_t count = vertices.size() / stride;
    for (uint16_t i : indices)
        if (i >= count)
            return nullptr;
    return Ref<VertexBuffer>(new VertexBuffer(format, stride, std::move(vertices), std::move(indices)));
}

VertexBuffer::VertexBuffer(uint32_t f, uint32_t s, std::vector<uint8_t> v, std::vector<uint16_t> i)
    : format(f), stride(s), vertices(std::move(v)), indices(std::move(i)) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.buffers.push_back(this);
}

VertexBuffer::~VertexBuffer() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.buffers.erase(std::find(r.buffers.begin(), r.buffers.end(), this));
    ReleaseGL();
}

void VertexBuffer::ReleaseGL() {
    Registry& r = TheRegistry();
    // On the GL thread the names are deleted at once; elsewhere they are queued in dead. Either
    // way they are zeroed so Bind recreates them.
    for (uint32_t* name : {&glVertices, &glIndices}) {
        if (!*name)
            continue;
        if (OnGLThread(r))
            glDeleteBuffers(1, name);
        else
            r.dead.push_back(*name);
        *name = 0;
    }
}

Result VertexBuffer::UpdateVertices(const std::vector<uint8_t>& replacement) {
    if (replacement.size() != vertices.size())
        return E_INVALIDARG;
    vertices = replacement;
    dirty = true;
    return S_OK;
}

bool VertexBuffer::Bind() {
    if (!OnGLThread(TheRegistry()))
        return false;
    // First bind after creation or a discard: the index data is uploaded once here, dirty forces
    // the vertex upload below, and uploads counts these creations.
    if (!glVertices) {
        glGenBuffers(1, &glVertices);
        dirty = true;
        if (!indices.empty()) {
            glGenBuffers(1, &glIndices);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                         GL_STATIC_DRAW);
        }
        ++uploads;
    }
    glBindBuffer(GL_ARRAY_BUFFER, glVertices);
    if (dirty) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(),
                     GL_STATIC_DRAW);
        dirty = false;
    }
    // Binding glIndices even when it is 0 clears any element buffer left bound by another draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glIndices);
    return true;
}

void VertexBuffer::ContextCreated() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.glThread = std::this_thread::get_id();
}

void VertexBuffer::DiscardAll() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    for (VertexBuffer* b : r.buffers)
        b->ReleaseGL();
}

void VertexBuffer::ForgetAllGL() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    // The names are dropped without glDeleteBuffers and the queue is emptied, so the next Bind
    // after ContextCreated creates fresh buffers.
    for (VertexBuffer* b : r.buffers)
        b->glVertices = b->glIndices = 0;
    r.dead.clear();
    r.glThread = std::thread::id();
}

void VertexBuffer::DeleteDeadObjects() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    if (!OnGLThread(r) || r.dead.empty())
        return;
    glDeleteBuffers(static_cast<GLsizei>(r.dead.size()), r.dead.data());
    r.dead.clear();
}

} // namespace banneret
