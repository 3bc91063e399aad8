int VersionResourceOnly = 0;
