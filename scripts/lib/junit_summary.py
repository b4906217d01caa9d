"""Adds up JUnit XML reports and extra check results into the closing summary line."""
import sys
import xml.etree.ElementTree as ET


def count(path):
    passed = failed = skipped = 0
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    for case in root.iter("testcase"):
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def main(argv):
    # argv: report files, then "--checks" followed by check results "name=0|1"
    reports, checks = [], []
    target = reports
    for arg in argv:
        if arg == "--checks":
            target = checks
            continue
        target.append(arg)
    passed = failed = skipped = 0
    for path in reports:
        got = count(path)
        if got is None:
            print(f"  (no report at {path})")
            continue
        p, f, s = got
        print(f"  {path.split('/')[-1]:<28} {p:>5} passed {f:>4} failed {s:>4} skipped")
        passed, failed, skipped = passed + p, failed + f, skipped + s
    for check in checks:
        name, _, status = check.partition("=")
        ok = status == "0"
        print(f"  {name:<28} {'ok' if ok else 'FAILED'}")
        passed += ok
        failed += not ok
    tail = f", {skipped} skipped" if skipped else ""
    print(f"summary: {passed} passed, {failed} failed{tail}")


if __name__ == "__main__":
    main(sys.argv[1:])
