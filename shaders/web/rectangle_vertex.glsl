#version 300 es
// The vertex stage of every web program: the rectangle (-1, -1)-(1, 1) as a four-vertex
// strip from the vertex index alone, standing for the desktop's fixed-function rectangle.

void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2. - 1.;
    gl_Position = vec4(corner, 0., 1.);
}
