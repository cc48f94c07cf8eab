#version 450
layout(location = 0) in vec3 position;
layout(location = 3) in vec3 vertexColour;
layout(location = 0) out vec3 colour;
void main()
{
    colour = vertexColour;
    gl_Position = vec4(position, 1.0);
}
