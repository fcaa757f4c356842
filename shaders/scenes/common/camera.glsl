// The look-at camera: the ray of screen point p from a camera at ro aimed at aim, with the
// up hint up and the forward weight k (larger k, narrower view). forward receives the
// camera's unit view direction.

vec3 lookAtRay(vec3 ro, vec3 aim, vec3 up, float k, vec2 p, out vec3 forward)
{
    vec3 f = normalize(aim - ro);
    vec3 r = normalize(cross(f, up));
    vec3 v = normalize(cross(r, f));
    forward = f;
    return normalize(p.x * r + p.y * v + k * f);
}

vec3 lookAtRay(vec3 ro, vec3 aim, vec3 up, float k, vec2 p)
{
    vec3 f;
    return lookAtRay(ro, aim, up, k, p, f);
}
