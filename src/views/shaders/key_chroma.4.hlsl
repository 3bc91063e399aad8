    float y = dot(c0, float4(0.2989, 0.5866, 0.1145, 0));
    float u = 0.5647 * (c0.b - y);
    float v = 0.7132 * (c0.r - y);
    float hue = atan2(u, v) * 0.5 / 3.14159265 + 0.5;
    float sat = sqrt(u * u + v * v) / 0.7071;
    if (hue < p4.x) hue += 1;
    if (hue >= p4.x && hue <= p4.y && sat >= p5.x && y >= p4.z) {
        float range = (p4.y - p4.x) / 2;
        float ra = range * p5.w;
        float t = 0;
        if (ra > 0.0001) t = smoothstep(range - ra, range, abs(hue - p4.x - range));
        y *= 1 - t;
        c0 *= t;
        c0.rgb += y;
    }
