// Builds the precompiled Qt headers that the program's targets share.
