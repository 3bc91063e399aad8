    float mn = min(c0.r, min(c0.g, c0.b));
    float mx = max(c0.r, max(c0.g, c0.b));
    float hue = -12;
    float sat = 0;
    if (mx > 0) sat = mx - mn;
    if (sat > 0) {
        if (c0.r == mx) hue = 1 + (c0.g - c0.b) / sat;
        else if (c0.g == mx) hue = 3 + (c0.b - c0.r) / sat;
        else hue = 5 + (c0.r - c0.g) / sat;
    }
    hue /= 6;
    if (hue < p4.x) hue += 1;
    if (p4.w >= 0.5 && hue >= p4.x && hue <= p4.y && sat >= p4.z) {
        float range = (p4.y - p4.x) / 2;
        float ra = min(range, p5.w);
        if (ra > 0.0001) c0.a *= saturate(abs(hue - p4.x - range) - range + ra) / ra;
        else c0.a = 0;
    }
