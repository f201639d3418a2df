// The typical request from Node.js (npm install ./bindings/node first):
//   node examples/node/typical.js [in.jpg] [out.png]
const { Imaging } = require('pixavon');
const [input = 'build/demo/sample.jpg', output = 'build/demo/result-node.png'] = process.argv.slice(2);
const img = new Imaging({ raiseErrors: true });
img.LoadFromFile(input);
img.AdjustBrightness(20);
img.Resize(800, 600, 'Fit');
img.SetFont('DejaVu Sans', 24, '#FFFFFF', undefined, true, undefined, undefined, undefined, true);
img.DrawTextNormal('Pixavon Imaging', 10, 10);
img.SaveToFile(output);
console.log(`wrote ${output}: ${img.Width} x ${img.Height}`);
