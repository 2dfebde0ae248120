// Renders a ZPL file to PNG with npm's zpl-renderer-js, a reader of ZPL
// that owes nothing to Tagsmith's: node zpl_render.cjs MODULE IN.zpl OUT.png WIDTH_MM HEIGHT_MM DPMM
const fs = require("fs");
const [moduleDir, input, output, width, height, dpmm] = process.argv.slice(2);
const { ready } = require(moduleDir);
(async () => {
  const { api } = await ready;
  const zpl = fs.readFileSync(input, "latin1");
  const png = await api.zplToBase64Async(zpl, Number(width), Number(height), Number(dpmm));
  fs.writeFileSync(output, Buffer.from(png, "base64"));
})().catch((e) => {
  console.error(String(e));
  process.exit(1);
});
