cbuffer ObjectRegisters : register(b2) { float4 p0; float4 p1; float4 p2; float4 p3; float4 p4; float4 p5; };
float4 main(PS_INPUT input) : SV_Target
{
    float4 c0 = PS_SAMPLE(input.tex);
