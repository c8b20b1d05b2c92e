// The floor page's script: hands the canvas to reference_sprites.cpp's program and loads it. A file of
// its own because the server's Content-Security-Policy allows no inline script.
'use strict';

window.Module = {
  canvas: document.getElementById('canvas'),
  print: (line) => console.log(line),
  printErr: (line) => console.warn(line),
};
const program = document.createElement('script');
program.src = 'reference_sprites.js';
document.head.appendChild(program);
