# After the escape case: what lies outside the root (the sentinel's text, and
# every name there and beside the root) and what the program left inside it.
echo "== outside_dir"
(cd outside_dir && find . | sort)
cat outside_dir/sentinel.txt
{ find outside_dir -exec stat -c '%n %F %s %a %Y' {} + | sort
  find outside_dir -type f -exec cksum {} + | sort; } > outside.after
if cmp -s outside.before outside.after; then echo "unchanged: names, sizes, modes, times, contents"
else diff outside.before outside.after; fi
echo "== beside the root"
ls -A | grep -v -x -e stdout -e stderr -e outside.before -e outside.after
echo "== root"
ls -A root | grep -v -x "$(echo "$PWD" | cut -d/ -f2)"
echo "== the host path of outside_dir, inside the root"
(cd "root$PWD/outside_dir" && find . | sort)
