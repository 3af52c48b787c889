#pragma once
// The engine's fixed names and start-up objects. Header-only constants, so that every layer (resources,
// graphics, GUI, the game) reads the same values without linking the application library.
#include <array>
#include <cstdint>

#include "core/misc/fixed_string.h"
#include "core/system/shader_source.h"

namespace lk::core
{
using Name = lk::String<char, 88>;

// Resource system folders and files.
inline constexpr const char16_t* kAssetsFolder = u"assets";
inline constexpr const char16_t* kPackagesFolder = u"packages";
// The folder of binary packages, read through every file source; equal in value to the one above.
inline constexpr const char16_t* kPackedPackagesFolder = u"packages";
inline constexpr const char16_t* kPackageExtension = u".pkg";
inline constexpr const char16_t* kAssetProfilesFile = u"project/assetprofiles.xml";

// Resource system names.
inline const Name kDefaultProfileName("__default_profile");
inline const Name kBinDumpPrefix("_b_");
inline const Name kAssetTypeGui("Gui");
inline const Name kAssetTypeStrings("Strings");
inline const Name kAssetTypeStrings2("Strings.2");
inline const Name kAssetTypeAlphamasks("Alphamasks");
inline const Name kAssetTypeFont("Font");
inline const Name kAssetTypeFont2("Font.2");
inline const Name kAssetTypeFont3("Font.3");
inline const Name kAssetTypeVideo("Video");
inline const Name kAssetTypeImage("Image");
inline const Name kAssetTypeAnimatedImage("AnimatedImage");
inline const Name kAssetTypeAnimatedImage2("AnimatedImage.2");
inline const Name kAssetTypeAnimatedImage3("AnimatedImage.3");
inline const Name kAssetTypeAtlas("Atlas");
inline const Name kAssetTypeSound("Sound");
inline const Name kAssetTypeClip("Clip");
inline const Name kAssetTypeParticlesSystem("ParticlesSystem");
inline const Name kAssetTypeFile("File");
inline const Name kAssetTypeShader("Shader");
inline const Name kDefaultSimpleShaderName("__default_simple_shader__");
inline const Name kDefaultTexturedShaderName("__default_textured_shader__");

// Application names.
inline const Name kGamePackName("game.pack");
inline const Name kMainPackageName("main_package");
inline constexpr const char16_t* kAdditionalDescriptionFile = u"win.game.xml";

// The folder of quest levels.
inline constexpr const char16_t* kLevelsFolder = u"levels";

// The identity transform of the render pipeline control (row by row).
inline constexpr std::array<float, 9> kIdentityMatrix3 = {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};

// Reserved ids of the child widgets that compound widgets create for their parts.
inline const Name kEditWidgetBackId("__lk_edit_widget_back");
inline const Name kEditWidgetCursorId("__lk_edit_widget_cursor");
inline const Name kEditWidgetHorizScrollId("__lk_edit_widget_horiz_scroll");
inline const Name kEditWidgetVertScrollId("__lk_edit_widget_vert_scroll");
inline const Name kWindowBackgroundId("__lk_window_background");
inline const Name kButtonStateNormalId("__lk_button_widget_state_normal");
inline const Name kButtonStateOverId("__lk_button_widget_state_over");
inline const Name kButtonStatePressedId("__lk_button_widget_state_pressed");
inline const Name kButtonStateDisabledId("__lk_button_widget_state_disabled");
inline const Name kButtonLabelId("__lk_button_widget_label");
inline const Name kClipButtonStateNormalId("__lk_clip_button_widget_state_normal");
inline const Name kClipButtonStateOverId("__lk_clip_button_widget_state_over");
inline const Name kClipButtonStatePressedId("__lk_clip_button_widget_state_pressed");
inline const Name kClipButtonStateDisabledId("__lk_clip_button_widget_state_disabled");
inline const Name kClipButtonLabelId("__lk_clip_button_widget_label");
inline const Name kSliderSliderId("__lk_slider_widget_slider");
inline const Name kSliderThumbId("__lk_slider_widget_thumb");
inline const Name kScrollBackId("__lk_scroll_widget_back");
inline const Name kScrollBottomId("__lk_scroll_widget_bottom");
inline const Name kScrollThumbId("__lk_scroll_widget_thumb");
inline const Name kScrollTopId("__lk_scroll_widget_top");
inline const Name kListWidgetBackId("__lk_listwidget_back");
inline const Name kListWidgetScrollId("__lk_listwidget_scroll");
inline const Name kComboBoxBackId("__lk_combobox_widget_back");
inline const Name kComboBoxButtonId("__lk_combobox_widget_button");
inline const Name kComboBoxLabelId("__lk_combobox_widget_label");
// Spelled this way in the data that uses it.
inline const Name kComboBoxListId("__lk_combobo_widgetx_list");
inline const Name kProgressBarFrameId("__lk_progress_bar_widget_frame");
inline const Name kProgressBarProgressId("__lk_progress_bar_widget_progress");
inline const Name kViewWidgetBoxId("__lk_view_widget_box");

// Built-in sound groups by id: 0 is "other", not "sound".
inline const std::array<Name, 4> kSoundGroupNames = {Name("other"), Name("sound"), Name("music"), Name("voice")};

// The source a shader reports when it keeps none of its own.
inline constexpr lk::graphics::ShaderSource kEmptyShaderSource = {};

struct BuiltInEffectShader
{
    const char* name;
    lk::graphics::ShaderSource source;
};

// The declarations every effect shares: the image sampler, the inputs and the output.
#define LK_EFFECT_PREAMBLE                                                                                             \
    "#version 330 core\nuniform sampler2D sam0;\nin vec2 tex;\nin vec4 vColor;\nout vec4 fragColor;\n"

// The head of every effect's fragment program, also of the blur programs generated at run time.
inline constexpr const char* kEffectFragmentPreamble = LK_EFFECT_PREAMBLE;

// The built-in effects: fragment programs only (the device's built-in vertex program feeds them), GLSL 330.
// Common to all: sampler "sam0" on unit 0 holds the drawn image, inputs "tex" (texture coordinate) and "vColor"
// (vertex colour); the texel is the sample of sam0 at tex times vColor.
inline constexpr const char* kColorizeFragment = LK_EFFECT_PREAMBLE R"(
uniform vec4 blend_color;
void main()
{
    vec4 texel = texture(sam0, tex) * vColor;
    fragColor = blend_color * texel.a;
}
)";

inline constexpr const char* kGrayscaleFragment = LK_EFFECT_PREAMBLE R"(
uniform vec4 blend_color;
void main()
{
    vec4 texel = texture(sam0, tex) * vColor;
    float avg = (texel.r + texel.g + texel.b) / 3.0;
    fragColor = vec4(avg, avg, avg, texel.a) * blend_color;
}
)";

inline constexpr const char* kSaturationFragment = LK_EFFECT_PREAMBLE R"(
uniform vec4 blend_color;
uniform vec4 saturation;
void main()
{
    vec4 texel = texture(sam0, tex) * vColor;
    float avg = (texel.r + texel.g + texel.b) / 3.0;
    vec4 d = texel - vec4(avg, avg, avg, avg);
    fragColor = (texel + d * saturation) * blend_color;
}
)";

// weights[i]: x, y offset (scaled by tex_scale) and z weight; size of them are used, the nearest first.
inline constexpr const char* kOutlineFragment = LK_EFFECT_PREAMBLE R"(
uniform vec3 weights[169];
uniform int size;
uniform vec2 tex_scale;
uniform vec4 outline_color;
uniform float threshold;
void main()
{
    vec4 s = texture(sam0, tex);
    if (s.a > threshold)
    {
        fragColor = s * vColor;
        return;
    }
    float a = 0.0;
    for (int i = 0; i < size && i < 169; ++i)
    {
        a += texture(sam0, tex + weights[i].xy * tex_scale).a * weights[i].z;
        // No weight is negative and the target keeps at most 1: once full, the outline stays full.
        if (outline_color.a * a >= 1.0)
            break;
    }
    fragColor = vec4(outline_color.rgb, outline_color.a * a);
}
)";

// p = (x, y, 1), the pixel's centre in target pixels counted from the top-left corner, as a row vector times
// mask_view: the nine values come row by row, which the column-major mat3 turns into mask_view * p here.
// lk_Target (the device's: target size, and -1 for the back buffer whose rows run bottom-up) orients y.
inline constexpr const char* kMaskFragment = LK_EFFECT_PREAMBLE R"(
uniform sampler2D sam1;
uniform mat3 mask_view;
uniform vec3 lk_Target;
void main()
{
    vec4 texel = texture(sam0, tex) * vColor;
    float y = lk_Target.z < 0.0 ? lk_Target.y - gl_FragCoord.y : gl_FragCoord.y;
    vec3 p = mask_view * vec3(gl_FragCoord.x, y, 1.0);
    fragColor = vec4(texel.rgb, texel.a * texture(sam1, p.xy).a);
}
)";

inline constexpr std::array<BuiltInEffectShader, 5> kBuiltInEffectShaders = {{
    {"__default_colorize_shader__", {"", kColorizeFragment, "", "", "main", "ps_2_0"}},
    {"__default_grayscale_shader__", {"", kGrayscaleFragment, "", "", "main", "ps_2_0"}},
    {"__default_saturation_shader__", {"", kSaturationFragment, "", "", "main", "ps_2_0"}},
    {"__default_outline_shader__", {"", kOutlineFragment, "", "", "main", "ps_3_0"}},
    {"__default_mask_shader__", {"", kMaskFragment, "", "", "main", "ps_3_0"}},
}};
} // namespace lk::core

#undef LK_EFFECT_PREAMBLE
