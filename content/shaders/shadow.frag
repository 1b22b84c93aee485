#version 330 core
// Depth only: the map has no colour to write.
precision highp float;

void main() {}
