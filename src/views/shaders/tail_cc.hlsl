    return float4(dot(c0, p0), dot(c0, p1), dot(c0, p2), dot(c0, p3));
}
