    return c0;
}
