    float4 source = c0;
    float mn = min(source.r, min(source.g, source.b));
    float mx = max(source.r, max(source.g, source.b));
    float3 primary = step(mx, source.rgb);
    float3 secondary = 1 - primary;
    float sc = dot(secondary, source.rgb);
    float mid = (sc - mn) * (1 - p5.x) + (sc / 2) * p5.x;
    float sat = mx - mid;
    if (any(primary != p4.rgb)) {
        c0 = source;
    } else if (sat < p4.w) {
        float a = smoothstep(0, 1, 1 - sat / p4.w);
        c0.rgb = lerp(float3(mn, mn, mn), primary * mid + secondary * source.rgb, a * a);
        c0.a = source.a * a;
    } else {
        c0 = float4(0, 0, 0, 0);
    }
