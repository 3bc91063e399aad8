    float ta = (1 - m) / 2;
    float4 o = float4(c0.rgb * c0.a, c0.a);
    o.rgb = float3(2.0 / 255, 93.0 / 255, 140.0 / 255) * ta + o.rgb * (1 - ta);
    o.a = ta + o.a * (1 - ta);
    if (o.a > 0) o.rgb /= o.a;
    return o;
}
