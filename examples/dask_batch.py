"""A batch over Dask distributed: every image of a folder is loaded,
brightened by 20, fitted into 800 x 600 and saved as PNG, each task on a
worker of the cluster.

Each task makes its own pixavon object (objects are not shared, and never
travel between processes: only paths and small results do), so the workers
run side by side. The workers must find the package and the library, as any
Python process does (installed, or PYTHONPATH and PIXAVON_LIBRARY).

    PYTHONPATH=bindings/python /usr/bin/python3 examples/dask_batch.py INPUT_DIR OUTPUT_DIR [SCHEDULER]

Without SCHEDULER (tcp://host:8786, a running dask-scheduler) it starts a
LocalCluster of two worker processes on this machine. Needs Dask
distributed: Debian's python3-distributed, seen by Debian's /usr/bin/python3
(an interpreter first on PATH may not see it; PYTHON=/path/to/python3 names
another that does). Without it the example says so and ends.
"""
import os
import sys

# The examples folder holds a base64.py of its own, which would hide the
# standard module of that name from Dask: this folder leaves the search path.
_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:] = [p for p in sys.path if os.path.abspath(p or os.curdir) != _HERE]

EXTENSIONS = (".jpg", ".jpeg", ".png", ".bmp", ".tif", ".tiff", ".gif")


def process(src, dst, brightness=20, width=800, height=600):
    """One input to one output, on whichever worker runs it; returns what
    the caller checks: the output path, its size and the worker's process."""
    import pixavon  # imported on the worker

    img = pixavon.Imaging(raise_errors=True)  # made here: one object per task
    try:
        img.LoadFromFile(src)
        img.AdjustBrightness(brightness)
        img.Resize(width, height, "Fit")
        img.SaveToFile(dst)
        return dst, img.Width, img.Height, os.getpid()
    finally:
        img.close()


def run_batch(client, input_dir, output_dir):
    """Submits one task per input image and waits for all; a failed task
    raises here with the worker's exception (a pixavon.Error naming why)."""
    os.makedirs(output_dir, exist_ok=True)
    names = sorted(n for n in os.listdir(input_dir) if n.lower().endswith(EXTENSIONS))
    sources = [os.path.join(input_dir, n) for n in names]
    targets = [os.path.join(output_dir, os.path.splitext(n)[0] + ".png") for n in names]
    futures = client.map(process, sources, targets, pure=False)
    return client.gather(futures)


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    from pixavon._interpreter import require
    require("examples/dask_batch.py", ("distributed", "python3-distributed"))
    from dask.distributed import Client, LocalCluster

    input_dir, output_dir = argv[1], argv[2]
    if len(argv) == 4:
        client, cluster = Client(argv[3]), None
    else:
        # Processes, not threads: each worker is a process of its own with one
        # task at a time (objects are independent, so threads would work too).
        cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        results = run_batch(client, input_dir, output_dir)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    for dst, width, height, pid in results:
        print("%s %d x %d (worker process %d)" % (dst, width, height, pid))
    print("%d images on %d worker processes" % (len(results), len({r[3] for r in results})))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
