// Builds the test headers that every test binary takes precompiled.
