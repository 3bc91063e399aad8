cbuffer SharedRegisters : register(b1) { float4 p0; float4 p1; };
cbuffer PanoramaRegisters : register(b2) { float4 pc0; };
float4 main(PS_INPUT input) : SV_Target
{
    const float pi = 3.14159265;
    float2 q = (input.tex - float2(psfx, psfy)) / float2(psfu - psfx, psfv - psfy) * 2 - 1;
    q *= float2(pswidth, psheight) / min(pswidth, psheight) * 2;
    float p = length(q);
    float s = p / (2 * pc0.x);
    float c = 2 * asin(clamp(s, -1, 1));
    float phi = asin(cos(c) * sin(pc0.z) + q.y * sin(c) * cos(pc0.z) / p);
    float lambda = pc0.y + pi + atan2(q.x * sin(c), p * cos(c) * cos(pc0.z) - q.y * sin(c) * sin(pc0.z));
    float2 crd = float2(lerp(psfx, psfu, fmod(lambda / (2 * pi) + 5, 1)), lerp(psfy, psfv, fmod(phi / pi + 5.5, 1)));
    float4 color = PS_SAMPLE(crd);
    if (abs(s) > 1) color = float4(0, 0, 0, 0);
    return color;
}
