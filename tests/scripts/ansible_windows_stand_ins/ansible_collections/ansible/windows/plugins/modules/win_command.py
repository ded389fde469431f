#!/usr/bin/python
# Stand-in for ansible.windows.win_command on a Wine prefix playing a Windows
# host: argv run by Wine in that prefix, its output read as UTF-8 when
# output_encoding_override says so; a non-zero exit code fails, as there.
import os
import subprocess

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.ansible.windows.plugins.module_utils.stand_in import prefix


def main():
    module = AnsibleModule(argument_spec=dict(argv=dict(type="list", elements="str", required=True),
                                              output_encoding_override=dict(type="str")),
                           supports_check_mode=False)
    encoding = module.params["output_encoding_override"] or "cp1252"
    environment = dict(os.environ, WINEPREFIX=prefix(), WINEDEBUG="-all")
    run = subprocess.run(["wine"] + module.params["argv"], env=environment, stdin=subprocess.DEVNULL,
                         capture_output=True)
    result = dict(changed=True, cmd=module.params["argv"], rc=run.returncode,
                  stdout=run.stdout.decode(encoding).replace("\r\n", "\n"),
                  stderr=run.stderr.decode(encoding, "replace").replace("\r\n", "\n"))
    if run.returncode != 0:
        module.fail_json(msg="non-zero return code", **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
