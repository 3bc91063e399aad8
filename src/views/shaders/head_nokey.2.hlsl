sampler2D s0 : register(s0);
float4 p0 : register(c0);
float4 p1 : register(c1);
float4 p2 : register(c2);
float4 p3 : register(c3);
float4 p4 : register(c4);
float4 p5 : register(c5);
float4 main(float2 tex : TEXCOORD0) : COLOR
{
    float4 c0 = tex2D(s0, tex);
