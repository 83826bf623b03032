# The one command line of every generator script: the folder to write into, the committed one unless
# told another.
import argparse

from .scene_kit import CONTENT


def run(main, summary, default=CONTENT):
    parser = argparse.ArgumentParser(description=summary)
    parser.add_argument("--out", default=default, metavar="FOLDER",
                        help="the folder to write into (default: the committed one, %(default)s)")
    main(parser.parse_args().out)
