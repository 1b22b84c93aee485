#version 430
// kernel: Calculate
// kernel: Other
layout(local_size_x = 32, local_size_y = 2, local_size_z = 1) in;
void main() {}
