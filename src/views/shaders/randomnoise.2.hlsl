float4 p0 : register(c0);
float4 main(float2 tex : TEXCOORD0) : COLOR
{
    float2 t = tex;
    float v = p0.y;
    float2 k = float2(12.9898, 78.233);
    float3 n = float3(dot(t + float2(v, 1 - v), k), dot(float2(1 - t.x, t.y) + float2(1 - v, v), k),
                      dot(float2(t.x, 1 - t.y) + float2(v, 1 - v), k));
    return float4(frac(sin(n) * 43758.5453), 1);
}
