// Shared by the bridge test pages: run named cases in order and report each outcome on the
// console, where the test assembly's standard output picks it up.
function report(name, value) {
  console.log("RESULT " + name + " " + JSON.stringify(value));
}
async function outcome(promise, waitMs) {
  const timeout = new Promise((resolve) => setTimeout(() => resolve({ pending: true }), waitMs || 3000));
  const settled = promise.then((value) => ({ ok: value }), (error) => ({ err: error }));
  return Promise.race([settled, timeout]);
}
async function runCases(cases) {
  for (const [name, run, waitMs] of cases) {
    let result;
    try {
      result = await outcome(Promise.resolve().then(run), waitMs);
    } catch (error) {
      result = { threw: String(error) };
    }
    report(name, result);
  }
}
