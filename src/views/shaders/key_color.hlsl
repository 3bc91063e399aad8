    if (p4.w >= 0 && all(abs(c0.rgb - p4.rgb) <= p4.w)) {
        float ra = min(p4.w, p5.w);
        if (ra > 0.0001) {
            float3 d = saturate(abs(c0.rgb - p4.rgb) - p4.w + ra);
            c0.a *= max(d.r, max(d.g, d.b)) / ra;
        } else {
            c0.a = 0;
        }
    }
