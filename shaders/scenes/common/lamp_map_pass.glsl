// The lamp map pass: one texel a direction (layout in lamp_map.glsl), marched from the lamp
// with the scene's own distance. iResolution is the map's size, 3 S x 2 S.
//
// The scene must define `vec3 sceneFrame(vec2 p, out vec3 rd)`, which sets the frame's
// camera, lamp and other per-frame values as its main does and returns the camera position,
// and must leave out its own main when LAMP_MAP_PASS is defined. Included after the scene.

void main()
{
    vec3 rd;
    sceneFrame(vec2(0.), rd);
    vec3 lamp = lampCell(LIGHT_P);

    int S = int(iResolution.y) / 2;
    ivec2 texel = ivec2(gl_FragCoord.xy);
    int k = texel.x / S + 3 * (texel.y / S);
    vec2 st = ((vec2(texel - lampFaceOrigin(k, S)) + .5) / float(S) * 2. - 1.) * lampMapExtent();

    // Texels past the cone's edge (by more than two texels) are never read with a weight.
    if (length(st) > lampConeReach() + 4. * lampMapExtent() / float(S))
    {
        lampMapOut = floatBitsToUint(LAMP_MAP_NO_HIT);
        return;
    }
    vec3 u = normalize(mat3(LIGHT_DIR1, LIGHT_DIR2, LIGHT_DIR3) * lampFaceVector(k, st));
    // A distance that looks along the camera ray (the sphere grid's neighbour choice) looks
    // along the ray being marched.
    raydirection = u;
    float t;
    lampMapOut = floatBitsToUint(shadowRayHits(lamp, u, LAMP_MAP_STEPS, t) ? t : LAMP_MAP_NO_HIT);
}
