#version 330 core
// The page behind an open dialog: its colours turned to a dimmed grey by their luminance.
uniform sampler2D sam0;
in vec2 tex;
in vec4 vColor;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(sam0, tex) * vColor;
    float grey = dot(texel.rgb, vec3(0.299, 0.587, 0.114)) * 0.7;
    fragColor = vec4(grey, grey, grey, texel.a);
}
