#version 330 core
// Positions come in target pixels; lk_Target holds the target's size and the direction of its rows.
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 3) in vec2 aTexCoord;
uniform vec3 lk_Target;
out vec4 vColor;
out vec2 tex;
void main()
{
    vec2 p = (aPosition.xy + 0.5) / lk_Target.xy * 2.0 - 1.0;
    gl_Position = vec4(p.x, p.y * lk_Target.z, 0.0, 1.0);
    vColor = aDiffuse;
    tex = aTexCoord;
}
