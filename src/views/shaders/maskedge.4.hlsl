cbuffer SharedRegisters : register(SHARED_SLOT) { float4 p0; float4 p1; };
cbuffer EdgeRegisters : register(EDGE_SLOT) { float4 pc0; float4 pc1; };
Texture2D maskTexture : register(t4);
float4 main(PS_INPUT input) : SV_Target
{
    float4 c0 = PS_SAMPLE(input.tex);
    float2 q = MASK_POSITION;
    float2 crd = lerp(pc0.xy, pc0.zw, q);
    float m = maskTexture.SampleLevel(psSampler, crd, 0).r;
    c0.a *= MASK_FACTOR;
