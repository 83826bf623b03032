// GPU copies of meshes and textures, made when first drawn, remade when their data changes, and
// dropped when nothing has drawn them for a while.
#include "engine/render/renderer_impl.h"

#include <cstring>

namespace engine {

// Finds or makes the entry by mesh id and marks it used in this frame, even when nothing needs
// uploading. The data goes up again only when version() differs, so a change to the mesh that
// leaves the version alone stays unseen. The pointer is good until evictUnused or destroyGl
// removes the entry.
Renderer::Impl::GpuMesh* Renderer::Impl::meshFor(const Mesh* mesh) {
    GpuMesh& g = meshes[mesh->id()];
    g.lastUsed = frame;
    if (g.vao && g.version == mesh->version()) return &g;
    // A changed mesh keeps its names and only gets new contents.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    std::size_t n = mesh->positions.size();
    // Eight floats a vertex: position, normal, uv. 24 vertices make 192 floats, or 768 bytes.
    std::vector<float> v(n * 8);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 p = mesh->positions[i];
        // Normals and uvs may be fewer than the positions; the rest get an upward normal and a
        // zero uv rather than a read past the end.
        Vec3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vec3::up();
        Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2{};
        float* o = &v[i * 8];
        o[0] = p.x, o[1] = p.y, o[2] = p.z, o[3] = nn.x, o[4] = nn.y, o[5] = nn.z, o[6] = uv.x, o[7] = uv.y;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding belongs to the vertex array, so it has to be made while g.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)), mesh->indices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Attributes 3 to 6 advance once per instance, not per vertex. They get no pointer here; the
    // draw has to supply one.
    for (GLuint k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(3 + k);
        glVertexAttribDivisor(3 + k, 1);
    }
    // Unbound so that a later index buffer bind cannot replace this mesh's own.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    g.version = mesh->version();
    return &g;
}

// Uploads the images if they changed, then sets the sampling if that changed. When neither did,
// nothing is bound, so the caller must bind the returned name itself.
GLuint Renderer::Impl::textureFor(const Texture* t, bool surface) {
    if (!t || t->mips().empty()) return whiteTexture;
    GpuTexture& g = textures[t->id()];
    g.lastUsed = frame;
    int first = t->firstUploadedLevel();
    // The first uploaded level can change without a new version, and then the whole chain goes up
    // again.
    if (!g.name || g.version != t->version() || g.firstLevel != first) {
        if (!g.name) glGenTextures(1, &g.name);
        glBindTexture(GL_TEXTURE_2D, g.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const auto& mips = t->mips();
        std::vector<std::uint8_t> flipped;
        // Our images run from the top; GL's texture rows run from v = 0 at the bottom.
        for (std::size_t level = static_cast<std::size_t>(first); level < mips.size(); ++level) {
            const Bitmap& img = mips[level];
            std::size_t row = static_cast<std::size_t>(img.width) * 4;
            flipped.resize(img.rgba.size());
            for (int y = 0; y < img.height; ++y)
                std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                            &img.rgba[static_cast<std::size_t>(img.height - 1 - y) * row], row);
            // Levels are renumbered from 0: with 6 mips and first = 2, mips 2 to 5 become GL
            // levels 0 to 3, and g.levels is 4.
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level - static_cast<std::size_t>(first)), GL_RGBA8,
                         img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        }
        g.levels = static_cast<int>(mips.size()) - first;
        g.bytes = 0;
        for (std::size_t level = static_cast<std::size_t>(first); level < mips.size(); ++level)
            g.bytes += static_cast<long long>(mips[level].rgba.size());
        // Ends the chain at the last level just uploaded; otherwise a chain that stops early would
        // be incomplete, and a shorter one could still reach levels left from before.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, g.levels - 1);
        g.version = t->version();
        g.firstLevel = first;
        // The level count may have changed, and the minifying filter depends on it.
        g.filterSet = false;
    }
    // Blending two mip levels doubles a software rasteriser's texture work; below the top quality
    // level the nearer one does.
    Texture::Filter filter =
        t->filter == Texture::Filter::Trilinear && !trilinear ? Texture::Filter::Bilinear : t->filter;
    // Comes after the trilinear step and overrides it, for surfaces only.
    if (surface && !bilinearSurfaces) filter = Texture::Filter::Point;
    const float aniso = filter != Texture::Filter::Point && g.levels > 1 ? anisotropy : 1.0f;
    // These settings live in the texture object, so they are sent only on a difference. One
    // texture used both as a surface and otherwise can switch back and forth here.
    if (!g.filterSet || g.filter != filter || g.wrap != t->wrap || g.anisotropy != aniso) {
        glBindTexture(GL_TEXTURE_2D, g.name);
        bool mips = g.levels > 1;
        // These defaults are the Point case. Magnifying never picks between mips, so only the
        // minifying filter has mipmap forms.
        GLint minFilter = GL_NEAREST, magFilter = GL_NEAREST;
        if (filter == Texture::Filter::Bilinear) {
            minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            magFilter = GL_LINEAR;
        } else if (filter == Texture::Filter::Trilinear) {
            minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            magFilter = GL_LINEAR;
        } else if (mips) {
            minFilter = GL_NEAREST_MIPMAP_NEAREST;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Without the extension the parameter is unknown to GL and would raise an error.
        if (maxAnisotropy > 1) glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, aniso);
        g.filter = filter;
        g.wrap = t->wrap;
        g.anisotropy = aniso;
        g.filterSet = true;
    }
    return g.name;
}

// Drops what was last used more than `frames` frames ago: with 300 and a last use in frame 100, an
// entry survives frame 400 and goes in frame 401. The context must be current, and pointers or
// names got earlier for a dropped entry are dead afterwards.
void Renderer::Impl::evictUnused(std::int64_t frames) {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsed > frames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase gives the next entry; advancing the erased iterator would be undefined.
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastUsed > frames) {
            glDeleteTextures(1, &it->second.name);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace engine
