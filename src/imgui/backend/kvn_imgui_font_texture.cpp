/*
 * Keeps the font atlas's GL texture in one file-level name, where 0 means there is none, so that
 * creating twice or destroying twice does nothing.
 */
#include "imgui/backend/kvn_imgui_font_texture.h"

#include <GL/glew.h>

#include <cstdint>

#include <imgui.h>

#include "foundation/gl/kvn_gl_dispatch.h"

namespace {
GLuint font_texture = 0;
}  // namespace

void imgui_create_font_texture() {
    if (font_texture != 0) return;
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    GLint bound = 0;
    kvn_gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &font_texture);
    kvn_gl.BindTexture(GL_TEXTURE_2D, font_texture);
    // GL's default minifying filter expects mipmaps; only level 0 is uploaded, so without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A row length left by an earlier upload would skew the rows; 0 means they are exactly as wide
    // as the image.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(font_texture)));
    kvn_gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

bool imgui_font_texture_exists() { return font_texture != 0; }

void imgui_destroy_font_texture() {
    if (font_texture == 0) return;
    glDeleteTextures(1, &font_texture);
    font_texture = 0;
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}
